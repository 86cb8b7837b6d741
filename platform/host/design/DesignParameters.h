// Stands for the host's design parameters helper (CDesignParameters): the variation key of a
// linked design, made from the parameter values a component passes to it.
#pragma once

#include "platform/host/core/AString.h"

class PropList;

class CDesignParameters {
public:
    // name='value' for every value property of the list, in list order: the text read again
    // in the variable scope in force, written as its value in SI units ("%.15g"); a text that
    // does not read there is written as it stands. Text and button properties give nothing.
    static AString BuildVariationKey(const PropList& parameters);
    // name='text' for every value and variable property of the list, in list order: the
    // property's own name and its text as entered (a quote written twice).
    static AString BuildVariationKeyUsingPropertyNames(const PropList& properties);
};
