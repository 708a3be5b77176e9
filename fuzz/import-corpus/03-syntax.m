% by hand
function mpc = handmade % result
mpc.version = '2';
mpc.baseMVA = ...  base
  1.0e+02;
mpc.bus = [
	1	3	0	0	0	0	1	1.06	0;  % tabs
  2, 2, 20, 10, 0, 0, 1, 1, 0
  3 1 -.5 +15 ...  more
    0 0 1 1d0 0 ;
];
mpc.gen = [1 0 0 300 -300 1.06 100 1; 2 40 30 300 -300 1 100 1];
mpc.branch = [
  1 2 0.02 0.06 0.06 0 0 0 0 0 1
  % inside

  2 3 0.01 0.04 0.04 0 0 0 0 0 1;
];
mpc.gencost = [2 0 0 3 0.11 5 150; 2 0 0 3 0.085 1.2 600];
mpc.areas = [1 1];
mpc.bus_name = {
  'North % no comment';
  'It''s ; south';
  "Lake";
};
mpc.info.source = 'x'; mpc.nothing = [];
return;
