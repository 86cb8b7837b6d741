$begin 'SolutionFile'
$begin 'VariationIDs'
ID('a', 0)
$end 'VariationIDs'
$end 'SolutionFile'
