function mpc = feeder
% A 12-bus radial distribution feeder at 12.66 kV, written for the importer's tests:
% impedances in ohms and loads in kW and kvar, as such feeders are published,
% converted to per unit and MW by the statements after the matrices.

%% Case Format : Version 2
mpc.version = '2';

%%-----  Power Flow Data  -----%%
%% system MVA base
mpc.baseMVA = 10;

%% bus data
%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	1	3	0	0	0	0	1	1	0	12.66	1	1	1;
	2	1	100	60	0	0	1	1	0	12.66	1	1	1;
	3	1	90	40	0	0	1	1	0	12.66	1	1	1;
	4	1	120	80	0	0	1	1	0	12.66	1	1	1;
	5	1	60	30	0	0	1	1	0	12.66	1	1	1;
	6	1	60	20	0	0	1	1	0	12.66	1	1	1;
	7	1	200	100	0	0	1	1	0	12.66	1	1	1;
	8	1	200	100	0	0	1	1	0	12.66	1	1	1;
	9	1	60	20	0	0	1	1	0	12.66	1	1	1;
	10	1	60	20	0	0	1	1	0	12.66	1	1	1;
	11	1	45	30	0	0	1	1	0	12.66	1	1	1;
	12	1	60	35	0	0	1	1	0	12.66	1	1	1;
];

%% generator data
%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	1	0	0	10	-10	1	100	1	10	0;
];

%% branch data
%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	1	2	0.0922	0.0470	0	0	0	0	0	0	1	-360	360;
	2	3	0.4930	0.2511	0	0	0	0	0	0	1	-360	360;
	3	4	0.3660	0.1864	0	0	0	0	0	0	1	-360	360;
	4	5	0.3811	0.1941	0	0	0	0	0	0	1	-360	360;
	5	6	0.8190	0.7070	0	0	0	0	0	0	1	-360	360;
	6	7	0.1872	0.6188	0	0	0	0	0	0	1	-360	360;
	7	8	0.7114	0.2351	0	0	0	0	0	0	1	-360	360;
	8	9	1.0300	0.7400	0	0	0	0	0	0	1	-360	360;
	9	10	1.0440	0.7400	0	0	0	0	0	0	1	-360	360;
	10	11	0.1966	0.0650	0	0	0	0	0	0	1	-360	360;
	11	12	0.3744	0.1238	0	0	0	0	0	0	1	-360	360;
];

%%-----  OPF Data  -----%%
%% generator cost data
mpc.gencost = [
	2	0	0	3	0	20	0;
];

mpc.bus_name = {
	'Node 1';
	'Node 2';
	'Node 3';
	'Node 4';
	'Node 5';
	'Node 6';
	'Node 7';
	'Node 8';
	'Node 9';
	'Node 10';
	'Node 11';
	'Node 12';
}';

%% convert branch impedances from ohms to per unit
[PQ, PV, REF, NONE, BUS_I, BUS_TYPE, PD, QD, GS, BS, BUS_AREA, VM, ...
    VA, BASE_KV, ZONE, VMAX, VMIN, LAM_P, LAM_Q, MU_VMAX, MU_VMIN] = idx_bus;
[F_BUS, T_BUS, BR_R, BR_X, BR_B, RATE_A, RATE_B, RATE_C, ...
    TAP, SHIFT, BR_STATUS, PF, QF, PT, QT, MU_SF, MU_ST, ...
    ANGMIN, ANGMAX, MU_ANGMIN, MU_ANGMAX] = idx_brch;
Vbase = mpc.bus(1, BASE_KV) * 1e3;      %% in volts
Sbase = mpc.baseMVA * 1e6;              %% in VA
mpc.branch(:, [BR_R BR_X]) = mpc.branch(:, [BR_R BR_X]) / (Vbase^2 / Sbase);

%% convert loads from kW to MW
mpc.bus(:, [PD, QD]) = mpc.bus(:, [PD, QD]) / 1e3;
