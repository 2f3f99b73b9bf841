// ZUQ: a reverse Polish calculator that compiles every line into native x87 code.
#include "console/console_host.h"
#include "driver/line_loop.h"
#include "driver/start_up.h"

int main(int argc, char** argv) {
    zuq::console::Open();
    zuq::StartUp();
    zuq::Run(zuq::console::ReadCommandLine(argc, argv));
}
