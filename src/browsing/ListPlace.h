#pragma once

// Where an opening comes from in the list: line `line` (from 1) in pass
// `pass`; both 0 for an address a person asked for.
struct ListPlace
{
    int pass = 0;
    int line = 0;
};
