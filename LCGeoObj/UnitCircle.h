#pragma once
// The unit circle of every circle the 2D drawing of lines and signs draws: 13
// points at 30 degree steps, written with six decimals, the last equal to the
// first.

inline constexpr double kUnitCircle[13][2] = {
    {1.0, 0.0},       {0.866025, 0.5},  {0.5, 0.866025},   {0.0, 1.0},        {-0.5, 0.866025},
    {-0.866025, 0.5}, {-1.0, 0.0},      {-0.866025, -0.5}, {-0.5, -0.866025}, {0.0, -1.0},
    {0.5, -0.866025}, {0.866025, -0.5}, {1.0, 0.0}};
