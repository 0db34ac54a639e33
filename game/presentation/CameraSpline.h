// acpCameraSpline: the path camera, slot 3 of the camera manager.
//
// Stand-in until animators drive cameras: a fixed camera.
#pragma once

#include "game/presentation/CameraManager.h"

class acpCameraSpline : public acpCameraFixed {};
