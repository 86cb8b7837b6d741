{ 'SolutionFile'
{ 'VariationIDs'
ID('a', 0)
} 'VariationIDs'
} 'SolutionFile'
