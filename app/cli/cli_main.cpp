/*
 * Hands the arguments after the program name to the command-line code and returns its result as
 * the exit code.
 */
#include <iostream>

#include "cli/cli.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    return bloom::cli::Main(bloom::cli::Args(argv + 1, argv + argc), std::cout, std::cerr);
}
