#include "window/quarrow_app_delegate.h"
