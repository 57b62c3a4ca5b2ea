// Two-dimensional Perlin (gradient) noise: a smooth, repeatable value in [0, 1] for any point of
// the plane, used where something should wander without jumping (a flickering light, a swaying
// camera). The lattice repeats every 256 units on each axis.
#pragma once

namespace tg {

// 0.5 on every whole-numbered point of the lattice, drifting smoothly to either side between
// them; never outside [0, 1]. A coordinate that is not a finite number gives 0.5.
float perlinNoise(float x, float y);

}  // namespace tg
