#pragma once
// Template definitions of the JSON codec (see json.hpp).
