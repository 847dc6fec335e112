#pragma once

// Start-up wiring of the inputs and outputs: hands the cutter, the
// dispatchers, the process hooks and the drawing view to the IO side, lets
// the warning monitor follow the cutter, and the zone outputs the head.
void wireMachineIO();
