#pragma once

// Settles how the browser engine runs (see browserEngineEnvironment()); must
// come before the application object exists, as the engine and the window
// system read their settings once, when they start. The engine's start-up
// report on the console is left out; its warnings and errors still show.
void setUpBrowserEngine();
