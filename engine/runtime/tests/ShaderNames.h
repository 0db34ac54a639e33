// The default programs and shaders of the engine, in ID order, as the tests
// expect them.
#pragma once

namespace vrtest {

inline constexpr const char* kDefaultVertexShaders[] = {
    "vs",       "vs_C",      "vs_L",      "vs_T",        "vs_T2",       "vs_C_T",    "vs_C_T2",
    "vs_L_C",   "vs_L_T",    "vs_L_T2",   "vs_L_C_T",    "vs_L_C_T2",   "vs_L_W2",   "vs_L_W4",
    "vs_L_T_W2", "vs_L_T_W4", "vs_L_B_T", "vs_L_B_T2", "vs_L_B_T_W2", "vs_L_B_T_W4"};
inline constexpr const char* kDefaultPixelShaders[] = {"ps_C", "ps_C_T", "ps_C_T2", "ps_N_T", "ps_N_T2"};
inline constexpr const char* kDefaultShaders[] = {
    "s",        "s_C",      "s_L",      "s_T",      "s_T2",     "s_L_C",      "s_C_T",
    "s_C_T2",   "s_L_T",    "s_L_T2",   "s_L_C_T",  "s_L_C_T2", "s_L_W2",     "s_L_W4",
    "s_L_T_W2", "s_L_T_W4", "s_L_B_T",  "s_L_B_T2", "s_L_B_T_W2", "s_L_B_T_W4"};

}  // namespace vrtest
