#pragma once
// Waiting for what the program left to run after an event, never for a time: the calls and
// events it posted (a message held until a change of focus is over, a window's first
// activation) and the single-shot timers it set, however late they come. A test says that no
// message came, or that nothing more happened, only after this.

// Delivers the posted calls and events and waits for every single-shot timer set so far to
// fire, round after round, until a round delivers nothing and no single-shot timer is left.
// False when something still waits after `limitMs`: a guard against a chain that never ends,
// not a judgement of how long the work took.
[[nodiscard]] bool deliverDeferred(int limitMs = 20000);
