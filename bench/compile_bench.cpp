// Compile and run cost of one long line, inside the process: nanoseconds per token once the code
// buffer has grown to the line's size.
#include <chrono>
#include <cstdio>
#include <string>

#include "compiler/compile_line.h"
#include "driver/start_up.h"
#include "engine/routines.h"

int main(int argc, char** argv) {
    int pairs = argc > 1 ? std::atoi(argv[1]) : 25000;
    std::string line = argc > 2 ? std::string(argv[2]) + " 1" : "CLST 1";
    for (int i = 0; i < pairs; ++i) line += " 2 +";
    const double tokens = 2.0 * pairs + 2;

    zuq::StartUp();
    auto& code = zuq::Code();
    double compileNs = 1e30, runNs = 1e30;
    for (int round = 0; round < 50; ++round) {
        std::string text = line + '\0';
        code.beginLine(zuq::CurrentStackMode());
        auto t0 = std::chrono::steady_clock::now();
        zuq::CompileLine(reinterpret_cast<uint8_t*>(text.data()), code);
        auto t1 = std::chrono::steady_clock::now();
        zuq::RunLine(code.entry());
        auto t2 = std::chrono::steady_clock::now();
        compileNs = std::min(compileNs, std::chrono::duration<double, std::nano>(t1 - t0).count());
        runNs = std::min(runNs, std::chrono::duration<double, std::nano>(t2 - t1).count());
    }
    std::printf("tokens %.0f  code %zu bytes  compile %.2f ns/token  run %.2f ns/token\n", tokens, code.size(),
                compileNs / tokens, runNs / tokens);
}
