#!/bin/sh
# Runs an ARM program of the cross build on this machine.
exec qemu-arm -L /usr/arm-linux-gnueabihf "$@"
