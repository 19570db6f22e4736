#pragma once
// The play rate of a shuttle step (J/K/L keys): 0 stands, 4 is normal speed,
// each step doubles up to 16 at 8, then 24 and 32; negative steps run backwards.
double ShuttleStepToRate(int step);
