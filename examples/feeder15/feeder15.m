function mpc = feeder15
% A 15-bus radial distribution feeder, 100 MVA base: a trunk from the substation at bus 1
% (held at 1.05 pu) to bus 8, with laterals at buses 3, 5 and 7, and a 12 MW generator on
% the lateral at bus 12 that follows its load bus rather than holding a voltage. Import it with
% --tol 1e-5 to get the ddidaMOX.dat beside it.
mpc.version = '2';
mpc.baseMVA = 100;

%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	1	3	0	0	0	0	1	1.05	0	12.47	1	1.1	0.9;
	2	1	6	3	0	0	1	1	0	12.47	1	1.1	0.9;
	3	1	8	4	0	0	1	1	0	12.47	1	1.1	0.9;
	4	1	7	3	0	0	1	1	0	12.47	1	1.1	0.9;
	5	1	9	4	0	0	1	1	0	12.47	1	1.1	0.9;
	6	1	6	2	0	0	1	1	0	12.47	1	1.1	0.9;
	7	1	8	3	0	0	1	1	0	12.47	1	1.1	0.9;
	8	1	5	2	0	0	1	1	0	12.47	1	1.1	0.9;
	9	1	4	2	0	0	1	1	0	12.47	1	1.1	0.9;
	10	1	5	2	0	0	1	1	0	12.47	1	1.1	0.9;
	11	1	6	3	0	0	1	1	0	12.47	1	1.1	0.9;
	12	1	4	2	0	0	1	1	0	12.47	1	1.1	0.9;
	13	1	5	2	0	0	1	1	0	12.47	1	1.1	0.9;
	14	1	6	3	0	0	1	1	0	12.47	1	1.1	0.9;
	15	1	5	2	0	0	1	1	0	12.47	1	1.1	0.9;
];

%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	1	0	0	100	-100	1.05	100	1	100	0;
	12	12	0	0	0	1	100	1	12	0;
];

%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	1	2	0.01	0.03	0.004	0	0	0	0	0	1	-360	360;
	2	3	0.015	0.04	0.004	0	0	0	0	0	1	-360	360;
	3	4	0.02	0.05	0.004	0	0	0	0	0	1	-360	360;
	4	5	0.02	0.05	0.004	0	0	0	0	0	1	-360	360;
	5	6	0.025	0.06	0.002	0	0	0	0	0	1	-360	360;
	6	7	0.025	0.06	0.002	0	0	0	0	0	1	-360	360;
	7	8	0.03	0.07	0.002	0	0	0	0	0	1	-360	360;
	3	9	0.03	0.06	0.002	0	0	0	0	0	1	-360	360;
	9	10	0.03	0.06	0.002	0	0	0	0	0	1	-360	360;
	10	11	0.035	0.07	0.002	0	0	0	0	0	1	-360	360;
	5	12	0.03	0.06	0.002	0	0	0	0	0	1	-360	360;
	12	13	0.03	0.06	0.002	0	0	0	0	0	1	-360	360;
	7	14	0.035	0.07	0.002	0	0	0	0	0	1	-360	360;
	14	15	0.04	0.08	0.002	0	0	0	0	0	1	-360	360;
];
