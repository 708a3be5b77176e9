function mpc = feeder_pu
% A 12-bus radial distribution feeder at 12.66 kV, written for the importer's tests:
% the same feeder as feeder-ohm.m with its impedances in per unit on 10 MVA and
% its loads in MW, as the conversion statements of that file compute them: each value
% computed apart from the importer (Python floats, one rounded binary64 operation each:
% r / (12660 * 12660 / 1e7), Pd / 1000) and written as its shortest decimal.

%% Case Format : Version 2
mpc.version = '2';

%%-----  Power Flow Data  -----%%
%% system MVA base
mpc.baseMVA = 10;

%% bus data
%	bus_i	type	Pd	Qd	Gs	Bs	area	Vm	Va	baseKV	zone	Vmax	Vmin
mpc.bus = [
	1	3	0	0	0	0	1	1	0	12.66	1	1	1;
	2	1	0.1	0.06	0	0	1	1	0	12.66	1	1	1;
	3	1	0.09	0.04	0	0	1	1	0	12.66	1	1	1;
	4	1	0.12	0.08	0	0	1	1	0	12.66	1	1	1;
	5	1	0.06	0.03	0	0	1	1	0	12.66	1	1	1;
	6	1	0.06	0.02	0	0	1	1	0	12.66	1	1	1;
	7	1	0.2	0.1	0	0	1	1	0	12.66	1	1	1;
	8	1	0.2	0.1	0	0	1	1	0	12.66	1	1	1;
	9	1	0.06	0.02	0	0	1	1	0	12.66	1	1	1;
	10	1	0.06	0.02	0	0	1	1	0	12.66	1	1	1;
	11	1	0.045	0.03	0	0	1	1	0	12.66	1	1	1;
	12	1	0.06	0.035	0	0	1	1	0	12.66	1	1	1;
];

%% generator data
%	bus	Pg	Qg	Qmax	Qmin	Vg	mBase	status	Pmax	Pmin
mpc.gen = [
	1	0	0	10	-10	1	100	1	10	0;
];

%% branch data
%	fbus	tbus	r	x	b	rateA	rateB	rateC	ratio	angle	status	angmin	angmax
mpc.branch = [
	1	2	0.005752591161723931	0.002932448856844086	0	0	0	0	0	0	1	-360	360;
	2	3	0.03075951673242839	0.0156667639990117	0	0	0	0	0	0	1	-360	360;
	3	4	0.022835665566062455	0.011629967381185907	0	0	0	0	0	0	1	-360	360;
	4	5	0.023777792751984703	0.012110389853477383	0	0	0	0	0	0	1	-360	360;
	5	6	0.05109948114372992	0.04411151791039933	0	0	0	0	0	0	1	-360	360;
	6	7	0.011679881404281126	0.0386084968641515	0	0	0	0	0	0	1	-360	360;
	7	8	0.044386045037423036	0.014668483537107332	0	0	0	0	0	0	1	-360	360;
	8	9	0.0642643047350938	0.046170471363077094	0	0	0	0	0	0	1	-360	360;
	9	10	0.06513780013926013	0.046170471363077094	0	0	0	0	0	0	1	-360	360;
	10	11	0.012266371175649942	0.004055514376486502	0	0	0	0	0	0	1	-360	360;
	11	12	0.02335976280856225	0.00772419507398506	0	0	0	0	0	0	1	-360	360;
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
