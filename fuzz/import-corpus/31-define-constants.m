function mpc = t
mpc.version = '2';
mpc.baseMVA = 100;
mpc.bus = [
1 3 0 0 0 0 1 1.06 0 230 1 1.1 0.9;
2 2 20 10 0 0 1 1 0 230 1 1.1 0.9;
3 1 45 15 0 0 1 1 0 230 1 1.1 0.9;
];
mpc.gen = [
1 0 0 300 -300 1.06 100 1 250 10;
2 40 30 300 -300 1 100 1 300 10;
];
mpc.branch = [
1 2 0.02 0.06 0.06 250 250 250 0 0 1;
2 3 0.01 0.04 0.04 250 250 250 0 0 1;
];
define_constants;
mpc.gen(:, [PG, QG]) = mpc.gen(:, [PG, QG]) .* 2 - -1;
mpc.bus(:, VA) = -2^2 + 2^-1 * abs(-3) / exp(log(4)) + tan(pi/8) - atan(1) + asin(0.5) - cos(0);
