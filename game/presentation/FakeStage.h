// The frame-buffer stage copy: a task that would keep a picture of part of
// the main layer's image as a backdrop. The game never creates one, so its
// draw hook, which layer 8's end-of-draw callback runs, returns at once.
//
// Main thread only.
#pragma once

// Layer 8's end-of-draw step: nothing while no stage copy exists (always).
void FakeStageExecCallBack();
