#ifndef KENTITIES_H
#define KENTITIES_H

// Every entity kind and the conversions between edges, cut paths and entities.

#include "kentity.h"
#include "kentityarc.h"
#include "kentitycircle.h"
#include "kentitycomposite.h"
#include "kentityconvert.h"
#include "kentityellipse.h"
#include "kentitygroup.h"
#include "kentityline.h"
#include "kentitylist.h"
#include "kentitypoint.h"
#include "kentitypolyline.h"
#include "kentityspline.h"

#endif // KENTITIES_H
