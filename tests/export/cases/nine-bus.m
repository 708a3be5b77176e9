function mpc = nine_bus
% A meshed nine-bus network: three generators behind step-up transformers, a ring of six
% lines, three loads; 100 MVA base. The buses are numbered in the case as 10, 20, ..., 90 so
% that the exported names are the case's and not the data file's 1..9.
mpc.version = '2';
mpc.baseMVA = 100;

%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	10	3	0	0	0	0	1	1.04	0	345	1	1.1	0.9;
	20	2	0	0	0	0	1	1.025	0	345	1	1.1	0.9;
	30	2	0	0	0	0	1	1.025	0	345	1	1.1	0.9;
	40	1	0	0	0	0	1	1	0	345	1	1.1	0.9;
	50	1	125	50	0	0	1	1	0	345	1	1.1	0.9;
	60	1	90	30	0	0	1	1	0	345	1	1.1	0.9;
	70	1	0	0	0	0	1	1	0	345	1	1.1	0.9;
	80	1	100	35	0	0	1	1	0	345	1	1.1	0.9;
	90	1	0	0	0	0	1	1	0	345	1	1.1	0.9;
];

%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	10	0	0	300	-300	1.04	100	1	250	10;
	20	163	0	300	-300	1.025	100	1	300	10;
	30	85	0	300	-300	1.025	100	1	270	10;
];

%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	10	40	0	0.0576	0	250	250	250	0	0	1	-360	360;
	40	50	0.01	0.085	0.176	250	250	250	0	0	1	-360	360;
	50	70	0.032	0.161	0.306	250	250	250	0	0	1	-360	360;
	30	90	0	0.0586	0	300	300	300	0	0	1	-360	360;
	90	80	0.0119	0.1008	0.209	150	150	150	0	0	1	-360	360;
	80	70	0.0085	0.072	0.149	250	250	250	0	0	1	-360	360;
	70	20	0	0.0625	0	250	250	250	0	0	1	-360	360;
	40	60	0.017	0.092	0.158	250	250	250	0	0	1	-360	360;
	60	90	0.039	0.17	0.358	150	150	150	0	0	1	-360	360;
];
