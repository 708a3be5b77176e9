function mpc = three_bus
% The bundled three-bus example (examples/three-bus/ddidaMOX.dat) written as a case file.
mpc.version = '2';
mpc.baseMVA = 100;

%% bus data
%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	1	3	0	0	0	0	1	1.06	0	230	1	1.1	0.9;
	2	2	20	10	0	0	1	1	0	230	1	1.1	0.9;
	3	1	45	15	0	0	1	1	0	230	1	1.1	0.9;
];

%% generator data
%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	1	0	0	300	-300	1.06	100	1	250	10;
	2	40	30	300	-300	1	100	1	300	10;
];

%% branch data
%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	1	2	0.02	0.06	0.06	250	250	250	0	0	1	-360	360;
	2	3	0.01	0.04	0.04	250	250	250	0	0	1	-360	360;
];

%% generator cost data
mpc.gencost = [
	2	0	0	3	0.11	5	150;
	2	0	0	3	0.085	1.2	600;
];
