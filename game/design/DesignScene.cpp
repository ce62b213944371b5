// DesignScene.cpp - the default scene (no game) and the installed-scene pointer.
#include "DesignScene.h"

namespace
{
DesignScene g_defaultScene;
DesignScene* g_scene = nullptr;
}  // namespace

DesignScene& SceneBehind() { return g_scene ? *g_scene : g_defaultScene; }
void DesignSceneInstall(DesignScene* scene) { g_scene = scene; }
