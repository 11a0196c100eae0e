// Every helper of the test support library, for test files that use several.
#pragma once

#include "comma_locale.h"
#include "error_message.h"
#include "files.h"
#include "params.h"
#include "records.h"
#include "temp_dir.h"
