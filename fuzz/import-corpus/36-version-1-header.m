function [baseMVA, bus, gen, branch] = case3
baseMVA = 100;
