%{
mpc.bus = [
%}
mpc.version = '2'; mpc.baseMVA = 100;
mpc.bus = [1 3 0 0 0 0 1 1.06 0
  %{
  2 2 20 10 0 0 1 1 0
  %}
  2 1 45 15 0 0 1 1 0];
mpc.gen = []; mpc.branch = [1 2 0.01 0.04 0 0 0 0 0 0 1];
