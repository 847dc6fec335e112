#pragma once

// Receiver of the wireless handwheel's key events (pressed, released, held).
class PHB02Interface
{
public:
    virtual ~PHB02Interface() = default;
};
