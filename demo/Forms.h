// The demo's form classes and its one error dialog.
//
// Every page of the example tree is a widget class registered by name when the program starts
// (a TRegisterForm object in the page's own unit); the main window finds the class of an entry by
// its name and creates a fresh page each time the entry is selected. The registry and the error
// dialog (ShowException, RunGuarded, Handler) are PellaroTools', shared with the editor windows.
#pragma once

#include <tesmora/ErrorDialog.h>
#include <tesmora/FormClasses.h>
