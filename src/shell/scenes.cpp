// The scene state machine.
#include "shell/scenes.h"

int32_t lastStageOutcome = kNoStageOutcome;

void StepScene()
{
    lastStageOutcome = kNoStageOutcome;
}
