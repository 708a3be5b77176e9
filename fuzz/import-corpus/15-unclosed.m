mpc.version = '2';
mpc.bus = [1 2
