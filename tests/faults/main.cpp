// converter-faults: the batch tool with the fault points of FaultPoints.h, for the tests that end
// or fail a real process at each change it makes to the disk. Not installed.
#include "app/cli/ProgramMain.h"
#include "faults/FaultPoints.h"

int main(int argc, char** argv) {
    faults::FaultPoints points;
    return app::cli::programMain(argc, argv, {&points, {}});
}
