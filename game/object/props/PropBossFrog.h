// The frog boss's thrown props and its stage's flying gun: random spheres
// and crates launched from the game camera (or from the current area of the
// course), each in the body terminal, ending with the owner task (-1: none)
// and not entered in the prop registry.
//
//   if (TObjSphere::s_iCount < 30) new_ObjOsoSphere_BossFrog(boss->m_iID);
//   if (TObjUpright::s_iCount < 3) new_ObjOsoUpright_BossFrog(boss->m_iID);
//
// Each draws from the shared generator in a fixed order (row, launch
// branch, offsets, spins, restitution, life). When what the chosen launch
// reads is missing (the game camera, the stage manager) or no game task
// manager exists, it builds nothing and says so in one console line. Each
// logs "new_ObjOsoSphere_BossFrog(owner)" and the like for the scripts'
// tests.
//
// Main thread only.
#pragma once

namespace props {

// The thrown spheres' rows, drawn 1 to 8 (row 8 one time in 72).
//   model, radius, crash effect, HP, model offset y, tilt radii (0: no tilt
//   mode), death props (type, variant, count; count 0: none)
struct FrogRow {
  const char* model;
  float radius;
  const char* crash;
  float hp;
  float offsetY;
  float tiltMin, tiltMax;
  int deathType, deathVariant, deathCount;
};
inline constexpr FrogRow kFrogRows[] = {
    {"ny_pipechair.efo", 4, "ny_pipechair_crash01.fnr", 5, -4, 2, 6, 0, 0, 0},
    {"oso_ny_fruit_a.efo", 1, "ny_fruit_a_crash.fnr", 1, 0, 0, 0, 0, 0, 0},
    {"oso_ny_fruit_b.efo", 1, "ny_fruit_b_crash.fnr", 1, 0, 0, 0, 0, 0, 0},
    {"oso_ny_fruit_c.efo", 1, "ny_fruit_c_crash.fnr", 1, 0, 0, 0, 0, 0, 0},
    {"oso_ny_fruit_d.efo", 1, "ny_fruit_d_crash.fnr", 1, 0, 0, 0, 0, 0, 0},
    {"oso_ny_fruit_e_group.efo", 2, "ny_fruit_e_crash.fnr", 1, 0, 0, 0, 1, 6, 3},
    {"oso_ny_fruit_f.efo", 1.5f, "ny_fruit_f_crash.fnr", 1, 0, 0, 0, 0, 0, 0},
    {"oso_ny_nowa.efo", 2, "ny_fruit_f_crash.fnr", 1, 0, 0, 0, 4, 2, 6},
};
static_assert(sizeof kFrogRows / sizeof kFrogRows[0] == 8);
// The flying gun's model, and the thrown crate's model and crash effect.
inline constexpr const char* kFrogGunModel = "ny_fal.efo";
inline constexpr const char* kFrogCrateModel = "ny_bottlecase_a.efo";
inline constexpr const char* kFrogCrateCrash = "ny_bottlecase_crash01.fnr";

}  // namespace props

// One of eight thrown props (fruit, a pipe chair, a fruit bunch that bursts
// into fruit, a ring that pays out coins; the ring 1 time in 72).
void new_ObjOsoSphere_BossFrog(int ownerId);
// The flying gun, tumbling in tilt mode.
void new_ObjOsoSphere_BossFrogGun(int ownerId);
// A crate of bottles on its side, thrown away from the camera.
void new_ObjOsoUpright_BossFrog(int ownerId);
void new_ObjOsoSphere_BossFrog(void*);
void new_ObjOsoSphere_BossFrogGun(void*);
void new_ObjOsoUpright_BossFrog(void*);
