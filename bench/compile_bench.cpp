// Compile and run cost of one long line, inside the process: nanoseconds per token the first time
// (the code buffer grows to the line's size) and at best once it has.
#include <chrono>
#include <cstdio>
#include <string>

#include "compiler/compile_line.h"
#include "driver/start_up.h"
#include "engine/routines.h"

int main(int argc, char** argv) {
    int pairs = argc > 1 ? std::atoi(argv[1]) : 25000;
    // The benchmark's long line, "1 2 + 3 + ... +", after CLST (or the given prefix).
    std::string line = argc > 2 ? std::string(argv[2]) + " 1" : "CLST 1";
    for (int i = 2; i <= pairs + 1; ++i) line += " " + std::to_string(i) + " +";
    const double tokens = 2.0 * pairs + 2;

    zuq::StartUp();
    auto& code = zuq::Code();
    double compileNs = 1e30, runNs = 1e30, firstNs = 0;
    for (int round = 0; round < 50; ++round) {
        std::string text = line + '\0';
        code.beginLine(zuq::CurrentStackMode());
        auto t0 = std::chrono::steady_clock::now();
        zuq::CompileLine(reinterpret_cast<uint8_t*>(text.data()), code);
        auto t1 = std::chrono::steady_clock::now();
        zuq::RunLine(code.entry());
        auto t2 = std::chrono::steady_clock::now();
        if (round == 0) firstNs = std::chrono::duration<double, std::nano>(t1 - t0).count();
        compileNs = std::min(compileNs, std::chrono::duration<double, std::nano>(t1 - t0).count());
        runNs = std::min(runNs, std::chrono::duration<double, std::nano>(t2 - t1).count());
    }
    std::printf("tokens %.0f  code %zu bytes  first compile %.2f ns/token  compile %.2f ns/token  run %.2f ns/token\n",
                tokens, code.size(), firstNs / tokens, compileNs / tokens, runNs / tokens);
}
