#include "app/app.hpp"

#include <iostream>

namespace vesk::app {

int Run(const std::vector<std::string>& args) {
    (void)args;
    std::cout << "veskora: start-up not built yet\n";
    return 1;
}

}  // namespace vesk::app
