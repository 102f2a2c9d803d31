// The 3D side of the program's adapters: the 3D view and window.
#include "glidora/ProgramPorts.h"

void ProgramStartPorts::install3DPorts() {}
QOpenGLWidget* ProgramStartPorts::view3DWidget() { return nullptr; }
void ProgramStartPorts::setMinCameraHeight3D(double) {}
void ProgramStartPorts::setCamera3D(const P3D&, const P3D&, const P3D&) {}
void ProgramStartPorts::resetCamera3D() {}
void ProgramStartPorts::setSingleLevelTextures3D(bool) {}

bool ProgramIdlePorts::has3DDisplay() { return false; }
void ProgramIdlePorts::setTextureFolder3D(const std::string&) {}
int ProgramIdlePorts::mouseState3D() { return 0; }
bool ProgramIdlePorts::rightButton3D() { return false; }
bool ProgramIdlePorts::needsRepaint3D() { return false; }
void ProgramIdlePorts::updateView3D() {}
void ProgramIdlePorts::updateDataLoadingLabel3D() {}
void ProgramIdlePorts::postRepeatMove3D() {}
void ProgramIdlePorts::keepCameraAboveGround3D() {}

// The flight along a line steps here once the flight manager is part of the
// program; until then there is no flight to step.
void ProgramIdlePorts::stepFlight() {}

void ProgramOptionsPorts::previewFieldOfView(int) {}
bool ProgramOptionsPorts::camera3D(P3D&, P3D&, P3D&) { return false; }
