#pragma once

#include <cstdlib>
#include <iostream>
#include <string>

/// What a fuzzer does with one input. An exception that leaves it is a finding. The program's settings and data lie in
/// a temporary folder, which keeps its files from one input to the next.
void Fuzz(const std::string& input);

#define REQUIRE(condition) ((condition) ? void() : (std::cerr << "Does not hold: " #condition "\n", std::abort()))
