// Draftbench: a drawing program over the host's engine, created in this process.

#include "draftbench/shell/mainmodule.h"

int main(int argc, char** argv) {
    return draftbench::RunDraftbench(argc, argv);
}
