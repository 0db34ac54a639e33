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
