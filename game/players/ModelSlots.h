// ModelSlots.h - the slots of the scene's drawable models (the game owns the models; Meshes.h says who
// loads each). The players' mini-games, league and tournament show, hide and link the slots they use
// through their scene (PlayersScene).
#pragma once

// Model slots of the scene (the drawable models the game owns; Meshes.h says who loads each).
constexpr int NUM_MODEL_SLOTS = 19;
enum
{
  MODEL_SLOT_BAT_0 = 0,
  MODEL_SLOT_BAT_1 = 1,
  MODEL_SLOT_BALL = 2,
  MODEL_SLOT_SHADOW = 3,
  MODEL_SLOT_DISK = 4,
  MODEL_SLOT_CUP = 5,
  MODEL_SLOT_CUP_2 = 6,
  MODEL_SLOT_SCENE_7 = 7,
  MODEL_SLOT_TUTORIAL = 8,
  MODEL_SLOT_EXTRA = 9,
  MODEL_SLOT_FORCE_FIELD_0 = 10,
  MODEL_SLOT_FORCE_FIELD_1 = 11,
  MODEL_SLOT_NET = 12,
  MODEL_SLOT_TABLE = 13,
  MODEL_SLOT_BLOCKS_TABLE = 14,
  MODEL_SLOT_STAND = 15,
  MODEL_SLOT_ROOM = 16,
  MODEL_SLOT_ROOM_EXTRA = 16,
  MODEL_SLOT_UNUSED = 17,
  MODEL_SLOT_BALL_MACHINE = 18,
};
