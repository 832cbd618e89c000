#pragma once

// Settles how the browser engine runs, before the application object exists:
// the engine reads its flags once, when it starts.
//
// The engine loads third-party pages unattended for days and gets no security
// fixes from the distribution, so its JavaScript runs without the just-in-time
// compiler, the way most engine exploits get in. Its start-up report on the
// console is left out; its warnings and errors still show.
void setUpBrowserEngine();
