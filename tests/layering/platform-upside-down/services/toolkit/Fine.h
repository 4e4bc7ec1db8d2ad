// A client folder named as a floor of its own.
#pragma once
