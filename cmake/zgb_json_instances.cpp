// The one unit that compiles the json types the precompiled header declares extern.
#include "zgb_json_instances.h"

ZGB_JSON_INSTANCES(template)
