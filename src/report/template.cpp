#include "report/template.h"
