/*
 * Takes the default settings entirely from the member initialisers of Settings.
 */
#include "config/settings.h"

namespace tavrin {

Settings default_settings() { return Settings{}; }

}  // namespace tavrin
