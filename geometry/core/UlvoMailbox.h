#pragma once
// A stamp for passes over many shared objects: a user marks an object as
// already handled by writing the pass number into it. Every constructor,
// copies included, starts at 0; assignment leaves the target's stamp alone.
// The objects themselves never read or write it.

class UlvoMailbox {
public:
    UlvoMailbox() = default;
    UlvoMailbox(const UlvoMailbox&) : stamp(0) {}
    UlvoMailbox& operator=(const UlvoMailbox&) { return *this; }

    int stamp = 0;
};
