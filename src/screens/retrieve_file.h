#pragma once
// Retrieve File: a stored company read back and reported.

void RetrieveFile();
