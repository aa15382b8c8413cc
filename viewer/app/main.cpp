// qvview: the MDI image viewer and editor.
#include "viewer/app/startup.h"

int main(int argc, char** argv) { return qv::RunViewer(argc, argv); }
