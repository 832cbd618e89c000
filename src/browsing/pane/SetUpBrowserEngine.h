#pragma once

// Settles how the browser engine runs (see browserEngineEnvironment()): the
// program, its tests and its benchmarks all start the engine through here, so
// that what is tested is what ships. Must come before the application object
// exists, as the engine and the window system read their settings once, when
// they start. The engine's start-up report on the console is left out, and so
// are Qt's warnings that tell of no fault (isWarningOfNoFault()); all other
// warnings and errors still show.
void setUpBrowserEngine();
