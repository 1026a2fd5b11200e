#pragma once

// The game keeps its level counters in class-wide fields, as a player's process keeps them from
// one level to the next; a benchmark that plays a level again in the same process puts them back
// first, so every repetition plays the same level.

#include "platform/core/Notice.h"
#include "progress/GameStatus.h"
#include "progress/SaveSystem.h"
#include "progress/levelPlayer.h"

namespace bdbench {

inline void FreshGameStatics() {
  game::SaveSystem::whatIsYourLevel = 1;
  game::SaveSystem::unsavedLevel.reset();
  bd::Notice::Reset();
  game::levelPlayer::thelevel = 0;
  game::levelPlayer::thelevelPlusUn = 0;
  game::GameStatus::instance = nullptr;
  game::GameStatus::TheLevelMan = 0;
}

}  // namespace bdbench
