/*
 * Passes the command line, program name included, to the application, whose result becomes the
 * exit status.
 */
#include <string>
#include <vector>

#include "app/app.hpp"

int main(int argc, char** argv) { return vesk::app::Run(std::vector<std::string>(argv, argv + argc)); }
