function mpc = five_bus
% The classic five-bus textbook network (G. W. Stagg and A. H. El-Abiad, Computer Methods in
% Power System Analysis, 1968): buses North (slack, 1.06 pu), South (generation 40 MW and
% 30 Mvar held fixed), Lake, Main and Elm; 100 MVA base. Line charging is given as the
% total susceptance b, twice the admittance the book places at each end.
mpc.version = '2';
mpc.baseMVA = 100;

%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	1	3	0	0	0	0	1	1.06	0	230	1	1.1	0.9;
	2	1	20	10	0	0	1	1	0	230	1	1.1	0.9;
	3	1	45	15	0	0	1	1	0	230	1	1.1	0.9;
	4	1	40	5	0	0	1	1	0	230	1	1.1	0.9;
	5	1	60	10	0	0	1	1	0	230	1	1.1	0.9;
];

%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	1	0	0	300	-300	1.06	100	1	250	10;
	2	40	30	30	30	1	100	1	40	40;
];

%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	1	2	0.02	0.06	0.06	0	0	0	0	0	1	-360	360;
	1	3	0.08	0.24	0.05	0	0	0	0	0	1	-360	360;
	2	3	0.06	0.18	0.04	0	0	0	0	0	1	-360	360;
	2	4	0.06	0.18	0.04	0	0	0	0	0	1	-360	360;
	2	5	0.04	0.12	0.03	0	0	0	0	0	1	-360	360;
	3	4	0.01	0.03	0.02	0	0	0	0	0	1	-360	360;
	4	5	0.08	0.24	0.05	0	0	0	0	0	1	-360	360;
];
