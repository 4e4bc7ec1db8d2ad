// A toolkit folder named as an engine floor.
#pragma once
